# SPDX-License-Identifier: GPL-3.0-or-later
# Install-time half of the MinGW deploy: copies every DLL the program and its plugins import,
# and what those import in turn, from the build's library folders. Windows' own DLLs are the ones
# found in none of them.
#
# CMake's resolver lower-cases the names it reads from the import tables, as Windows compares
# them; on this host's case-sensitive disk "qt6core.dll" then misses Qt6Core.dll. So the names it
# leaves unresolved are looked up again without regard to case, and the DLLs found that way are
# fed back in until nothing new turns up.

# Install scripts run under CMake's oldest policies; this one is written for today's.
cmake_policy(VERSION 3.20)

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${QM_DEPLOY_OBJDUMP}")

foreach(dir IN LISTS QM_DEPLOY_DIRS)
    file(GLOB dlls "${dir}/*.dll" "${dir}/*.DLL")
    foreach(dll IN LISTS dlls)
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" lower)
        if(NOT DEFINED "qm_dll_${lower}")
            set("qm_dll_${lower}" "${dll}")
        endif()
    endforeach()
endforeach()

set(modules ${QM_DEPLOY_MODULES})
set(deployed)
while(TRUE)
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES "${QM_DEPLOY_EXECUTABLE}"
        MODULES ${modules}
        DIRECTORIES ${QM_DEPLOY_DIRS}
        RESOLVED_DEPENDENCIES_VAR resolved
        UNRESOLVED_DEPENDENCIES_VAR unresolved
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-")
    set(found ${resolved})
    foreach(name IN LISTS unresolved)
        string(TOLOWER "${name}" lower)
        if(DEFINED "qm_dll_${lower}")
            list(APPEND found "${qm_dll_${lower}}")
        endif()
    endforeach()
    set(new)
    foreach(dll IN LISTS found)
        if(NOT dll IN_LIST deployed)
            list(APPEND new "${dll}")
        endif()
    endforeach()
    if(NOT new)
        break()
    endif()
    list(APPEND deployed ${new})
    list(APPEND modules ${new})
endwhile()

# The packaged copies lose their symbols (the compiler's runtime comes with them: 24 MB for
# libstdc++ alone); the originals stay as they are.
foreach(dll IN LISTS deployed)
    file(INSTALL "${dll}" DESTINATION "${QM_DEPLOY_DESTINATION}")
    if(CMAKE_INSTALL_DO_STRIP AND QM_DEPLOY_STRIP)
        get_filename_component(name "${dll}" NAME)
        execute_process(COMMAND "${QM_DEPLOY_STRIP}" --strip-unneeded
            "${QM_DEPLOY_DESTINATION}/${name}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
