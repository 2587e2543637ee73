# Registers a GoogleTest program's tests with CTest, one entry per test suite: the suite's tests
# run one after another in one process, which saves each of them the start-up of a large
# sanitized program, and each entry writes a JUnit report naming every test it ran
# (scripts/run-tests lists them). A suite the program declares as needing fresh processes
# (tests/support/TestProcess.h) gets one entry per test instead, labelled "own-process"; a suite
# of more than MAX_TESTS tests is split into parts of at most that many, so no entry holds up
# the end of a parallel run.
#
# Run as a script by the CTest include file that zudazev_add_test_program writes, when the
# program is newer than the list it made last time:
#   cmake -D EXECUTABLE=... -D CTEST_FILE=... -D REPORT_DIR=... -D LABEL=... -D TIMEOUT=...
#         -D ENVIRONMENT=... -D FAIL_REGEX=... -D MAX_TESTS=... -P TestSuites.cmake

cmake_minimum_required(VERSION 3.22)

function(zudazev_run_listing output_var)
    execute_process(COMMAND "${EXECUTABLE}" ${ARGN}
                    TIMEOUT 120
                    OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${output}\n${errors}")
    endif()
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# Quotes an argument for the generated script.
function(zudazev_quoted output_var text)
    set(${output_var} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

function(zudazev_write_entry name filter labels)
    string(REGEX REPLACE "[^A-Za-z0-9_.-]" "_" report_name "${name}")
    zudazev_quoted(q_name "${name}")
    zudazev_quoted(q_exe "${EXECUTABLE}")
    zudazev_quoted(q_filter "--gtest_filter=${filter}")
    zudazev_quoted(q_report "--gtest_output=xml:${REPORT_DIR}/${report_name}.xml")
    zudazev_quoted(q_fail "${FAIL_REGEX}")
    zudazev_quoted(q_labels "${labels}")
    set(lock "")
    set(environment "${ENVIRONMENT}")
    if("gui" IN_LIST labels AND name MATCHES "^XSlowLinkGui\\.")
        # The window tests over the slow link wait on the link most of their time: they take
        # the second display scripts/run-tests starts (tests/support/TestMain.cpp moves them
        # there) and run one after another beside the other window tests.
        set(lock " RESOURCE_LOCK link-display COST 200")
        string(APPEND environment ";ZUDAZEV_USE_LINK_DISPLAY=1")
    elseif("gui" IN_LIST labels)
        # Window tests share one display: two at once take the keyboard focus from each
        # other's windows, and keys typed into one land where the other left its caret.
        # Started first (a cost above the default 0), they run one after another beside the
        # rest instead of at the end of the run, where the other cores would wait for them.
        set(lock " RESOURCE_LOCK display COST 100")
    elseif(name MATCHES "Browser")
        # A headless browser takes several cores while its pages load: one at a time.
        set(lock " RESOURCE_LOCK browser COST 100")
    elseif(name MATCHES "^(XTCPServerAdmissionLoopback|XTCPServerTest|XVarnelUnitRoleTest|XPelorandPanelTargetTest|XBrimcastelDiscoveryRealTimeTest|XBrimcastelFloodTest)([.#]|$)")
        # The tests that flood loopback (hundreds of connections or thousands of datagrams a
        # second from processes and sockets of their own) slow each other's peers and servers
        # far more than other work does: one at a time, started first so that they run one
        # after another beside the rest.
        set(lock " RESOURCE_LOCK loopback-flood COST 150")
    endif()
    zudazev_quoted(q_env "${environment}")
    string(APPEND script
        "add_test(${q_name} ${q_exe} ${q_filter} ${q_report})\n"
        "set_tests_properties(${q_name} PROPERTIES LABELS ${q_labels} TIMEOUT ${TIMEOUT} "
        "ENVIRONMENT ${q_env} FAIL_REGULAR_EXPRESSION ${q_fail}${lock})\n")
    set(script "${script}" PARENT_SCOPE)
endfunction()

zudazev_run_listing(listing --gtest_list_tests)
zudazev_run_listing(own_listing --zudazev_list_own_process_suites)
string(REPLACE "\n" ";" own_suites "${own_listing}")

# The listing: a suite line "Suite." (possibly "Prefix/Suite/0.  # TypeParam = ..."), then its
# tests indented by two spaces (possibly followed by "  # GetParam() = ...").
set(suites "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(tests_of_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)" AND DEFINED suite)
        list(APPEND tests_of_${suite} "${CMAKE_MATCH_1}")
    endif()
endforeach()

set(script "")
set(count 0)
foreach(suite IN LISTS suites)
    set(tests ${tests_of_${suite}})
    list(LENGTH tests n)
    # Disabled tests are listed but run only when asked for by name.
    set(enabled ${tests})
    list(FILTER enabled EXCLUDE REGEX "^DISABLED_")
    list(LENGTH enabled n_enabled)
    if(suite MATCHES "^DISABLED_")
        set(n_enabled 0)
    endif()
    math(EXPR count "${count} + ${n_enabled}")
    string(REGEX REPLACE "/.*$" "" plain_suite "${suite}")

    if(suite IN_LIST own_suites OR plain_suite IN_LIST own_suites)
        foreach(test IN LISTS tests)
            zudazev_write_entry("${suite}.${test}" "${suite}.${test}" "${LABEL};own-process")
        endforeach()
    elseif(n LESS_EQUAL MAX_TESTS)
        zudazev_write_entry("${suite}" "${suite}.*" "${LABEL}")
    else()
        # Parts of nearly equal size, each with its tests named in the filter.
        math(EXPR parts "(${n} + ${MAX_TESTS} - 1) / ${MAX_TESTS}")
        math(EXPR per_part "(${n} + ${parts} - 1) / ${parts}")
        set(part 1)
        set(filter "")
        set(in_part 0)
        foreach(test IN LISTS tests)
            if(filter STREQUAL "")
                set(filter "${suite}.${test}")
            else()
                string(APPEND filter ":${suite}.${test}")
            endif()
            math(EXPR in_part "${in_part} + 1")
            if(in_part EQUAL per_part)
                zudazev_write_entry("${suite}#${part}" "${filter}" "${LABEL}")
                math(EXPR part "${part} + 1")
                set(filter "")
                set(in_part 0)
            endif()
        endforeach()
        if(NOT filter STREQUAL "")
            zudazev_write_entry("${suite}#${part}" "${filter}" "${LABEL}")
        endif()
    endif()
endforeach()

# How many tests the program lists, for the runner's check that each of them reported.
string(APPEND script "# ${count} tests\n")
file(WRITE "${CTEST_FILE}" "${script}")
