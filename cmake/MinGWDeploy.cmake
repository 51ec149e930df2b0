# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows ZIP from a MinGW build: the program, the DLLs it loads (Qt's, the other libraries',
# the compiler's runtime), Qt's plugins and Chinese translations. Qt's windeployqt is a Windows
# program; here the import tables are read with the cross objdump instead.

# Plugins by folder: the platform, the native style, the image formats the workbench reads and
# writes (PNG is built into Qt), and the TLS backends (Schannel; certificates only as fallback).
set(QUILLMERE_QT_PLUGINS
    platforms:QWindowsIntegrationPlugin
    styles:QWindowsVistaStylePlugin
    imageformats:QICOPlugin imageformats:QJpegPlugin imageformats:QGifPlugin
    tls:QSchannelBackendPlugin tls:QTlsBackendCertOnlyPlugin)

function(quillmere_mingw_deploy target)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/quillmere-manifest.rc.in
        ${PROJECT_BINARY_DIR}/windows/quillmere-manifest.rc @ONLY)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/windows/quillmere-manifest.rc)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    # Where the DLLs are: every prefix the libraries came from (some install their DLL beside the
    # import library), the MinGW system folder (zlib) and the compiler's runtime.
    set(dirs)
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
        list(APPEND dirs ${prefix}/bin ${prefix}/lib)
    endforeach()
    foreach(root IN LISTS CMAKE_FIND_ROOT_PATH)
        list(APPEND dirs ${root}/bin ${root}/lib)
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
            OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(found_dir "${found}" DIRECTORY)
        list(APPEND dirs ${found_dir})
    endforeach()

    set(plugin_files)
    foreach(entry IN LISTS QUILLMERE_QT_PLUGINS)
        string(REPLACE ":" ";" entry "${entry}")
        list(GET entry 0 folder)
        list(GET entry 1 name)
        if(NOT TARGET Qt6::${name})
            message(FATAL_ERROR "Qt plugin ${name} is missing from this Qt build")
        endif()
        install(FILES $<TARGET_FILE:Qt6::${name}> DESTINATION ${CMAKE_INSTALL_BINDIR}/${folder})
        list(APPEND plugin_files $<TARGET_FILE:Qt6::${name}>)
    endforeach()

    # The DLLs the program and the plugins import (see MinGWDeployRuntime.cmake).
    install(CODE "
        set(QM_DEPLOY_EXECUTABLE \"$<TARGET_FILE:${target}>\")
        set(QM_DEPLOY_MODULES \"${plugin_files}\")
        set(QM_DEPLOY_DIRS \"${dirs}\")
        set(QM_DEPLOY_OBJDUMP \"${CMAKE_OBJDUMP}\")
        set(QM_DEPLOY_STRIP \"${CMAKE_STRIP}\")
        set(QM_DEPLOY_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        include(\"${PROJECT_SOURCE_DIR}/cmake/MinGWDeployRuntime.cmake\")")

    install(FILES ${QUILLMERE_QT_TRANSLATIONS}/qtbase_zh_CN.qm
        DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
endfunction()
