# Fails when any of FILES includes a Qt header (<Q...>, <qt...>, "Q...h").
separate_arguments(FILES)
foreach(f IN LISTS FILES)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
    if(lines)
        message(FATAL_ERROR "Qt header in a Qt-free file: ${f}: ${lines}")
    endif()
endforeach()
file(TOUCH ${STAMP})
