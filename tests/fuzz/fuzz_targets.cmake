# qm_fuzz_target(<name> SOURCE <file> CORPUS <dir> DEPS <libs>) — one line per reader.
qm_fuzz_target(resource_file SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_resource_file.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/resource_file DEPS qm_macos)
qm_fuzz_target(string_payload SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_string_payload.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/string_payload DEPS qm_foundation)
qm_fuzz_target(plist SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_plist.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/plist DEPS qm_macos)
qm_fuzz_target(xml_document SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_xml_document.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/xml_document DEPS qm_macos)
qm_fuzz_target(appledouble SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_appledouble.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/appledouble DEPS qm_macos)
qm_fuzz_target(profile_text SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_profile_text.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/profile_text DEPS qm_foundation)
qm_fuzz_target(wstring_payload SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wstring_payload.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/wstring_payload DEPS qm_foundation)
qm_fuzz_target(container_stream SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_container_stream.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/container_stream DEPS qm_foundation)
