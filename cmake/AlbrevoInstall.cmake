# cmake --install: the programs into bin/, and for the desktop client its menu entry, its icon in every
# size of the icon theme and its AppStream description, where desktops and software centres look for
# them. The artwork of the windows is compiled into the program; nothing else is read at run time.
include(GNUInstallDirs)

install(TARGETS albrevo-cli velmora-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(ALBREVO_UI)
    install(TARGETS albrevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/com.velmora.AlbrevoAssistant.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/com.velmora.AlbrevoAssistant.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
