# Checks the layers of src/: fails, with one line per fault, when a folder includes a folder above
# it (text < crypto, platform < http, corvane, mail, audit < pages < host), when a folder's library
# includes another folder whose library it does not link or links one whose headers it never
# includes, or when a file outside a platform backend (a posix/ or win32/ folder) includes a header
# of the operating system.
#   cmake -DSOURCE=<the src folder> -DLINKS=<links> -P check-layers.cmake
# LINKS gives, for each folder, the folders whose libraries its library links directly:
# "folder:linked,linked|folder:linked|...", as the build's targets have them.

cmake_minimum_required(VERSION 3.20)

set(layers "text" "crypto platform" "http corvane mail audit" "pages" "host")
set(level 0)
foreach(folders IN LISTS layers)
    string(REPLACE " " ";" folders "${folders}")
    foreach(folder IN LISTS folders)
        set(level_of_${folder} ${level})
        list(APPEND known_folders ${folder})
    endforeach()
    math(EXPR level "${level} + 1")
endforeach()

if(NOT IS_DIRECTORY "${SOURCE}")
    message(FATAL_ERROR "check-layers: SOURCE (${SOURCE}) is no folder")
endif()

string(REPLACE "|" ";" link_entries "${LINKS}")
foreach(entry IN LISTS link_entries)
    if(entry STREQUAL "")
        continue()
    endif()
    if(NOT entry MATCHES "^([a-z_]+):(.*)$")
        message(FATAL_ERROR "check-layers: \"${entry}\" in LINKS is not folder:linked,...")
    endif()
    string(REPLACE "," ";" linked "${CMAKE_MATCH_2}")
    set(links_of_${CMAKE_MATCH_1} "${linked}")
    set(has_library_${CMAKE_MATCH_1} TRUE)
endforeach()

# The operating system's own headers, which only a backend of the platform layer may include.
set(system_header
    "^<(sys|netinet|arpa|openssl)/|^<(windows|winsock2|ws2tcpip|mswsock|wincrypt|winsvc|shellapi|shlobj|commctrl|security|schannel|sspi|subauth|bcrypt|ncrypt|versionhelpers|io|share|process|unistd|fcntl|poll|dirent|netdb|pthread|signal|spawn|dlfcn|iconv|termios|syslog|pwd|grp)\\.h>")

set(faults "")
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*.h" "${SOURCE}/*.cpp" "${SOURCE}/*.inc")
list(SORT files)
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" folder "${file}")
    if(NOT folder IN_LIST known_folders)
        continue()
    endif()
    file(STRINGS "${SOURCE}/${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/[^\"]*\"")
            set(included ${CMAKE_MATCH_1})
            if(NOT included IN_LIST known_folders OR included STREQUAL folder)
                continue()
            endif()
            set(uses_${folder}_${included} TRUE)
            if(level_of_${included} GREATER level_of_${folder})
                list(APPEND faults "${file}: ${folder} includes ${included}, a layer above it: ${line}")
            elseif(NOT included IN_LIST links_of_${folder})
                list(APPEND faults
                    "${file}: ${folder} includes ${included}, whose library it does not link: ${line}")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*(<[^>]+>)")
            set(header "${CMAKE_MATCH_1}")
            if(header MATCHES "${system_header}" AND NOT file MATCHES "/(posix|win32)/")
                list(APPEND faults
                    "${file}: includes the system's ${header} outside a platform backend (posix/, win32/)")
            endif()
        endif()
    endforeach()
endforeach()

foreach(folder IN LISTS known_folders)
    if(NOT has_library_${folder})
        continue()
    endif()
    foreach(linked IN LISTS links_of_${folder})
        if(NOT uses_${folder}_${linked})
            list(APPEND faults "${folder} links ${linked} but includes nothing of it")
        endif()
    endforeach()
endforeach()

if(faults)
    list(LENGTH faults count)
    foreach(fault IN LISTS faults)
        message("layer fault: ${fault}")
    endforeach()
    message(FATAL_ERROR "check-layers: ${count} fault(s) in the layers of ${SOURCE}")
endif()
message("check-layers: the layers of ${SOURCE} hold")
