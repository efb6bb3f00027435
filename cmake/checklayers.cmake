# Run as a test: no logic file includes a header of a ui/ or office/ folder (the windows). The libraries' link lines keep
# the logic off the widget libraries, but an include of a header-only ui/ helper would slip past
# them, so the sources themselves are read.
#   cmake -DROOT=<source folder> -P checklayers.cmake
set(logic_folders core sales backoffice reports tools/setup tools/update)
set(offenders "")
foreach(folder ${logic_folders})
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(source ${sources})
        # Windows, tests and the programs' own main.cpp may use the windows.
        if(source MATCHES "(^|/)(ui|office|tests)/" OR source MATCHES "(^|/)main\\.cpp$")
            continue()
        endif()
        file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?(ui|office)/")
        foreach(line ${includes})
            string(STRIP "${line}" line)
            list(APPEND offenders "${source}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " listed)
    message(FATAL_ERROR "Logic files include headers of window folders:\n  ${listed}")
endif()
message(STATUS "No logic file includes a window header.")
