# The WebAssembly build (Emscripten): the tool itself as a node program, run
# by the golden cases, and the module of the web page in web/, which runs the
# same main() on Emscripten's in-memory file system. Included from the top
# directory so that its tests are that directory's tests.

# Debian's emscripten runs node at link time and needs its packaged modules
# (acorn) on NODE_PATH.
if(NOT DEFINED ENV{NODE_PATH} AND IS_DIRECTORY /usr/share/nodejs)
  set(ZUVA_WASM_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
endif()

# Memory may grow: the in-memory file system holds each input whole, so a
# large links file or picture needs more than the module's first memory.
set(ZUVA_WASM_LINK_OPTIONS -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

# The tool for node, on the real file system. node 20 cannot fetch a .wasm
# by path, so the module is compiled synchronously.
target_link_options(zuvaridaviredoz PRIVATE ${ZUVA_WASM_LINK_OPTIONS}
  -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0)
set_target_properties(zuvaridaviredoz PROPERTIES CXX_LINKER_LAUNCHER "${ZUVA_WASM_LINKER_LAUNCHER}")

# The page's module, twice, each with the page's worker side (web/worker.js)
# after it, so that the module's script is the worker's script:
# - web/zuvaridaviredoz.js and its web/zuvaridaviredoz.wasm, for a page served
#   over http(s): the worker loads the script by its address, and the
#   WebAssembly compiles as it streams in;
# - web/zuvaridaviredoz-file.js, for a page opened from disk, where a worker
#   may load no file and fetch nothing: the WebAssembly built in, and the
#   whole script the body of a function, zuvaridaviredozWorker, whose source
#   the page makes into its worker. It is the only script of the site that
#   the module's own wrapper is inside of, so nothing depends on its names.
# Each run gets a fresh worker and instance, and calls main() itself; exit()
# ends that one instance. The example files are built in for the page's
# example button.
set(ZUVA_WEB_DIR "${CMAKE_BINARY_DIR}/web")
file(WRITE "${CMAKE_BINARY_DIR}/worker-function-open.js" "function zuvaridaviredozWorker() {\n")
file(WRITE "${CMAKE_BINARY_DIR}/worker-function-close.js" "}\n")
set(web_options ${ZUVA_WASM_LINK_OPTIONS}
  -sENVIRONMENT=worker -sMODULARIZE=1 -sEXPORT_NAME=createZuvaridaviredoz
  -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=[FS,callMain]"
  "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/examples/picture.txt@/examples/picture.txt"
  "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/examples/links.txt@/examples/links.txt")
set(web_depends "${PROJECT_SOURCE_DIR}/examples/picture.txt;${PROJECT_SOURCE_DIR}/examples/links.txt;${PROJECT_SOURCE_DIR}/web/worker.js")
add_executable(zuvaridaviredoz_web src/main/main.cpp)
target_link_options(zuvaridaviredoz_web PRIVATE ${web_options}
  "SHELL:--extern-post-js ${PROJECT_SOURCE_DIR}/web/worker.js")
add_executable(zuvaridaviredoz_web_file src/main/main.cpp)
target_link_options(zuvaridaviredoz_web_file PRIVATE ${web_options} -sSINGLE_FILE=1
  "SHELL:--extern-pre-js ${CMAKE_BINARY_DIR}/worker-function-open.js"
  "SHELL:--extern-post-js ${PROJECT_SOURCE_DIR}/web/worker.js"
  "SHELL:--extern-post-js ${CMAKE_BINARY_DIR}/worker-function-close.js")
foreach(target zuvaridaviredoz_web zuvaridaviredoz_web_file)
  target_link_libraries(${target} PRIVATE zuvaridaviredoz_core zuvaridaviredoz_options)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZUVA_WEB_DIR}"
    CXX_LINKER_LAUNCHER "${ZUVA_WASM_LINKER_LAUNCHER}" LINK_DEPENDS "${web_depends}")
endforeach()
set_target_properties(zuvaridaviredoz_web PROPERTIES OUTPUT_NAME zuvaridaviredoz)
set_target_properties(zuvaridaviredoz_web_file PROPERTIES OUTPUT_NAME zuvaridaviredoz-file)
# The page and its script beside the module: that folder is the whole site.
set(page_files "")
foreach(name index.html page.js)
  add_custom_command(OUTPUT "${ZUVA_WEB_DIR}/${name}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/web/${name}" "${ZUVA_WEB_DIR}/${name}"
    DEPENDS "${PROJECT_SOURCE_DIR}/web/${name}" VERBATIM)
  list(APPEND page_files "${ZUVA_WEB_DIR}/${name}")
endforeach()
add_custom_target(zuvaridaviredoz_web_page ALL DEPENDS ${page_files})

# Every golden case against the node build, but those web/golden-skip.txt
# names: each of those is reported as skipped with its reason.
enable_testing()
find_program(ZUVA_NODE node REQUIRED)
file(STRINGS "${PROJECT_SOURCE_DIR}/web/golden-skip.txt" skip_lines REGEX "^[^#]")
include("${PROJECT_SOURCE_DIR}/cmake/golden_cases.cmake")
foreach(folder cases posix-cases)
  zuva_golden_cases(${folder} case_names)
  foreach(case_name ${case_names})
    set(reason "")
    foreach(line ${skip_lines})
      if(line MATCHES "^${case_name}[ \t]+(.*)$")
        set(reason "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(reason)
      add_test(NAME wasm.${case_name} COMMAND sh -c "echo \"SKIP: $1\"; exit 77" skip "${reason}")
    else()
      add_test(NAME wasm.${case_name}
        COMMAND bash "${PROJECT_SOURCE_DIR}/tests/e2e/run.sh" "$<TARGET_FILE:zuvaridaviredoz>" "${case_name}")
      set_tests_properties(wasm.${case_name} PROPERTIES ENVIRONMENT
        "ZUVA_E2E_WRAPPER=${ZUVA_NODE};ZUVA_E2E_CASES=${PROJECT_SOURCE_DIR}/tests/e2e/${folder}")
    endif()
    set_tests_properties(wasm.${case_name} PROPERTIES LABELS wasm SKIP_RETURN_CODE 77)
  endforeach()
endforeach()

# A links file larger than the module's first memory.
add_test(NAME wasm.links-beyond-first-memory
  COMMAND bash "${PROJECT_SOURCE_DIR}/web/large-links.sh" "${ZUVA_NODE}" "$<TARGET_FILE:zuvaridaviredoz>")
set_tests_properties(wasm.links-beyond-first-memory PROPERTIES LABELS wasm)

# The web page in headless Chromium, after the npm packages of the browser
# checks (installed when missing, as in the native build's tests).
set(ZUVA_BROWSER_DIR "${PROJECT_SOURCE_DIR}/tests/browser")
add_test(NAME wasm.browser-packages COMMAND bash "${ZUVA_BROWSER_DIR}/npm-ci.sh")
set_tests_properties(wasm.browser-packages PROPERTIES LABELS wasm SKIP_RETURN_CODE 77 TIMEOUT 360
  FIXTURES_SETUP wasm_browser_packages)
add_test(NAME wasm.web-page
  COMMAND "${ZUVA_NODE}" "${ZUVA_BROWSER_DIR}/web.test.js" "${ZUVA_WEB_DIR}" "$<TARGET_FILE:zuvaridaviredoz>")
# Alone, as it checks that the page's main thread stays free while a large
# picture is made: other tests would only take the machine from it.
set_tests_properties(wasm.web-page PROPERTIES LABELS "wasm;browser" SKIP_RETURN_CODE 77 TIMEOUT 300
  RUN_SERIAL TRUE FIXTURES_REQUIRED wasm_browser_packages)

# Unicode art pasted into the web page's text area: the tool's page, and a
# preview that shows the pasted characters.
add_test(NAME wasm.web-unicode-paste
  COMMAND "${ZUVA_NODE}" "${ZUVA_BROWSER_DIR}/web-unicode.test.js" "${ZUVA_WEB_DIR}" "$<TARGET_FILE:zuvaridaviredoz>")
set_tests_properties(wasm.web-unicode-paste PROPERTIES LABELS "wasm;browser" SKIP_RETURN_CODE 77 TIMEOUT 180
  FIXTURES_REQUIRED wasm_browser_packages)

# The web page as a daily tool: files chosen again, work kept and undone,
# Copy, the phone's preview, runs under way, layout kept, the names in the
# console, the images report, the links help, the wide layout.
add_test(NAME wasm.web-daily
  COMMAND "${ZUVA_NODE}" "${ZUVA_BROWSER_DIR}/web-daily.test.js" "${ZUVA_WEB_DIR}" "$<TARGET_FILE:zuvaridaviredoz>")
set_tests_properties(wasm.web-daily PROPERTIES LABELS "wasm;browser" SKIP_RETURN_CODE 77 TIMEOUT 300
  FIXTURES_REQUIRED wasm_browser_packages)
