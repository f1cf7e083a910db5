# Project-wide warning set; ZANDREL_WERROR turns them into errors (CI does).
add_compile_options(-Wall -Wextra -Wpedantic)
if(ZANDREL_WERROR)
    add_compile_options(-Werror)
endif()
