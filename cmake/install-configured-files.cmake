# Runs when installing, from the install rules (install-rules.cmake): writes http.ini and the
# systemd unit with the paths of this installation's prefix, and installs them. An http.ini that
# is already there holds the operator's settings and is kept.
function(corvane_installed_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()
corvane_installed_path(bin_dir "${CORVANE_BINDIR}")
corvane_installed_path(data_dir "${CORVANE_DATADIR}")
corvane_installed_path(settings_dir "${CORVANE_SETTINGS_DIR}")

# Written beside the build under a name of this destination's own, so that installations of one
# build into several places at once do not take each other's files; gone once installed.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${CORVANE_STAGING_DIR}/installing-${destination}")

set(CORVANE_HTTP_INI "${settings_dir}/http.ini")
set(CORVANE_WEB_ROOT "${data_dir}/corvane-http/web")
if(EXISTS "$ENV{DESTDIR}${CORVANE_HTTP_INI}")
    message(STATUS "Keeping: $ENV{DESTDIR}${CORVANE_HTTP_INI}")
else()
    configure_file("${CORVANE_SOURCE_DIR}/packaging/linux/http.ini.in" "${staged}-http.ini" @ONLY)
    file(INSTALL DESTINATION "${settings_dir}" TYPE FILE RENAME http.ini FILES "${staged}-http.ini")
    file(REMOVE "${staged}-http.ini")
endif()

# The unit in the repository names the paths of the prefix /usr; this one names this prefix's.
file(READ "${CORVANE_SOURCE_DIR}/tools/systemd/corvane-http.service" unit)
string(REPLACE "/usr/bin/corvane-http" "${bin_dir}/corvane-http" unit "${unit}")
string(REPLACE "/etc/corvane-http/http.ini" "${CORVANE_HTTP_INI}" unit "${unit}")
file(WRITE "${staged}-corvane-http.service" "${unit}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE RENAME corvane-http.service
     FILES "${staged}-corvane-http.service")
file(REMOVE "${staged}-corvane-http.service")
