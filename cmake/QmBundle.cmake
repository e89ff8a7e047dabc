# Bundle deliverables: a shared object loaded with dlopen, built inside its bundle folder
# <build>/<Folder>/Contents/MacOS/<Executable> beside Contents/Info.plist and an empty
# Contents/Resources, with hidden symbols and only the named C entries exported.

set(QM_BUNDLE_DIR ${CMAKE_CURRENT_LIST_DIR})

# qm_bundle(<target> FOLDER <Name.ext> EXECUTABLE <name> SOURCES <files...> LIBS <libs...>
#           EXPORTS <symbols...>)
function(qm_bundle target)
  cmake_parse_arguments(ARG "" "FOLDER;EXECUTABLE" "SOURCES;LIBS;EXPORTS" ${ARGN})
  set(contents ${CMAKE_BINARY_DIR}/${ARG_FOLDER}/Contents)
  file(MAKE_DIRECTORY ${contents}/MacOS ${contents}/Resources)

  set(QM_BUNDLE_EXECUTABLE ${ARG_EXECUTABLE})
  configure_file(${QM_BUNDLE_DIR}/BundleInfo.plist.in ${contents}/Info.plist @ONLY)

  # The linker keeps exactly the listed entries global; everything else becomes local.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  list(JOIN ARG_EXPORTS "; " globals)
  file(WRITE ${script} "{\n  global: ${globals};\n  local: *;\n};\n")

  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${ARG_EXECUTABLE} PREFIX "" SUFFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${contents}/MacOS
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  if(NOT QM_SANITIZE AND NOT QM_FUZZ)
    # Every symbol the bundle needs must be in it or in a library it names.
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# qm_bundle_export_test(<name> TARGET <target> EXPORTS <symbols...> [MARKERS <texts...>])
# A test that the bundle's dynamic symbol table defines exactly the listed entries, and that
# each marker text stands in the bundle's bytes.
function(qm_bundle_export_test name)
  cmake_parse_arguments(ARG "" "TARGET" "EXPORTS;MARKERS" ${ARGN})
  set(markers ${CMAKE_CURRENT_BINARY_DIR}/${name}.markers.txt)
  list(JOIN ARG_MARKERS "\n" marker_lines)
  file(WRITE ${markers} "${marker_lines}\n")
  list(JOIN ARG_EXPORTS ";" exports)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DBUNDLE=$<TARGET_FILE:${ARG_TARGET}>
            "-DEXPORTS=${exports}" -DMARKERS=${markers}
            -P ${QM_BUNDLE_DIR}/QmCheckBundle.cmake)
endfunction()
