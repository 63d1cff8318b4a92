# zuva_golden_cases(FOLDER OUT): the names of the golden cases in
# tests/e2e/FOLDER, as tests/e2e/run.sh --list gives them (a case folder, or a
# row of a folder's table). A case added or removed is seen at the next build.
function(zuva_golden_cases folder out)
  set(cases_dir "${PROJECT_SOURCE_DIR}/tests/e2e/${folder}")
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS "${cases_dir}/*")
  file(GLOB tables CONFIGURE_DEPENDS "${cases_dir}/*/table")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tables})
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "ZUVA_E2E_CASES=${cases_dir}"
            bash "${PROJECT_SOURCE_DIR}/tests/e2e/run.sh" --list
    OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" names "${names}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()
