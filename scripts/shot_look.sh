# The desktop a shot script's pictures are taken on, sourced by the shot scripts. Options before
# the script's own arguments:
#   --dark       a dark desktop: the colour scheme and fonts come from a KDE configuration in the
#                script's work directory (Qt's own KDE theme reads it), openbox draws Onyx frames
#   --font PT    the desktop font at PT points (10, 11, ...; Qt's default is 9)
#   --scale F    every screen scaled by F (1.5 for 150 %)
# look_parse sets look_rest (the remaining arguments) and look_suffix (for picture names, such
# as "-dunkel-11pt"); look_apply WORK exports what Qt reads; look_openbox starts openbox and sets
# wm_pid.

look_dark=0 look_font="" look_scale="" look_suffix="" look_rest=()

look_parse() {
    while [ $# -gt 0 ]; do
        case "$1" in
        --dark) look_dark=1 ;;
        --font)
            [ $# -ge 2 ] || { echo "--font braucht eine Punktgröße" >&2; exit 2; }
            case "$2" in *[!0-9]* | "") echo "Punktgröße „$2“ ungültig" >&2; exit 2 ;; esac
            look_font="$2"
            shift
            ;;
        --scale)
            [ $# -ge 2 ] || { echo "--scale braucht einen Faktor" >&2; exit 2; }
            case "$2" in *[!0-9.]* | "" | .*) echo "Faktor „$2“ ungültig" >&2; exit 2 ;; esac
            look_scale="$2"
            shift
            ;;
        *) look_rest+=("$1") ;;
        esac
        shift
    done
    [ "$look_dark" = 1 ] && look_suffix="$look_suffix-dunkel"
    [ -n "$look_font" ] && look_suffix="$look_suffix-${look_font}pt"
    [ -n "$look_scale" ] && look_suffix="$look_suffix-$(echo "$look_scale" | tr -d .)"
    return 0
}

look_apply() {
    local work="$1" config="$1/look-config"
    export XDG_CONFIG_HOME="$config"
    mkdir -p "$config"
    if [ -n "$look_scale" ]; then
        export QT_SCALE_FACTOR="$look_scale"
    fi
    if [ "$look_dark" = 0 ] && [ -z "$look_font" ]; then
        return 0
    fi
    # Without a session bus the theme cannot hear of changes, which a shot never needs.
    export QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true
    export QT_LOGGING_RULES="qt.qpa.theme.dbus.warning=false"
    local size="${look_font:-9}"
    {
        echo "[General]"
        echo "font=DejaVu Sans,$size,-1,5,50,0,0,0,0,0"
        echo "fixed=DejaVu Sans Mono,$size,-1,5,50,0,0,0,0,0"
        echo "menuFont=DejaVu Sans,$size,-1,5,50,0,0,0,0,0"
        echo "toolBarFont=DejaVu Sans,$size,-1,5,50,0,0,0,0,0"
        echo "smallestReadableFont=DejaVu Sans,$((size > 1 ? size - 1 : size)),-1,5,50,0,0,0,0,0"
        if [ "$look_dark" = 1 ]; then
            local group
            for group in Window Button Tooltip; do
                echo "[Colors:$group]"
                echo "BackgroundNormal=49,54,59"
                echo "BackgroundAlternate=59,64,69"
                echo "ForegroundNormal=239,240,241"
                echo "ForegroundInactive=189,195,199"
            done
            echo "[Colors:View]"
            echo "BackgroundNormal=35,38,41"
            echo "BackgroundAlternate=49,54,59"
            echo "ForegroundNormal=239,240,241"
            echo "ForegroundInactive=189,195,199"
            echo "ForegroundLink=41,128,185"
            echo "[Colors:Selection]"
            echo "BackgroundNormal=61,174,233"
            echo "ForegroundNormal=252,252,252"
            echo "[WM]"
            echo "activeBackground=49,54,59"
            echo "activeForeground=239,240,241"
        fi
    } >"$config/kdeglobals"
}

look_openbox() {
    local rc="$XDG_CONFIG_HOME/openbox-rc.xml" theme=Clearlooks
    [ "$look_dark" = 1 ] && theme=Onyx
    cat >"$rc" <<RC
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>$theme</name></theme>
</openbox_config>
RC
    openbox --config-file "$rc" >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
}
