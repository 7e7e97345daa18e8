# Install rules for Linux and the other POSIX systems (Windows has its package instead,
# packaging/windows/make-package.sh): the program in bin/, its web root in
# share/corvane-http/web/, a commented http.ini in etc/corvane-http/, and the systemd unit and
# its user in lib/systemd/system/ and lib/sysusers.d/. Test and bench programs stay in the build.
include(GNUInstallDirs)

install(TARGETS corvane-http RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/web/ DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane-http/web)
install(FILES ${PROJECT_SOURCE_DIR}/tools/systemd/corvane-http.sysusers
        DESTINATION lib/sysusers.d RENAME corvane-http.conf)

# The prefix /usr keeps its settings in /etc, where the program looks for them
# (CMAKE_INSTALL_FULL_SYSCONFDIR); any other prefix keeps them below itself, so that
# `cmake --install --prefix` moves them along.
if(CMAKE_INSTALL_FULL_SYSCONFDIR STREQUAL "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}")
    set(corvane_settings_dir ${CMAKE_INSTALL_SYSCONFDIR}/corvane-http)
else()
    set(corvane_settings_dir ${CMAKE_INSTALL_FULL_SYSCONFDIR}/corvane-http)
endif()

# http.ini and the unit name installed paths, which are known only when installing: the prefix
# may be chosen then.
install(CODE "
set(CORVANE_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
set(CORVANE_STAGING_DIR [[${CMAKE_BINARY_DIR}]])
set(CORVANE_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
set(CORVANE_DATADIR [[${CMAKE_INSTALL_DATADIR}]])
set(CORVANE_SETTINGS_DIR [[${corvane_settings_dir}]])
include([[${CMAKE_CURRENT_LIST_DIR}/install-configured-files.cmake]])
")
