# The client's windows.h-free logic: line states, host-code reactions, menu rules, dial wait.
telvane_native_test(client_logic_tests
  ${TELVANE_SOURCE_DIR}/client/LineState.cpp
  ${TELVANE_SOURCE_DIR}/tests/client/ClientLogicTest.cpp)
target_include_directories(client_logic_tests PRIVATE ${TELVANE_SOURCE_DIR}/client ${TELVANE_SOURCE_DIR}/common)

# The client's status log under a flood of host answers, with the log class both programs use.
telvane_native_test(client_status_log_tests
  ${TELVANE_SOURCE_DIR}/client/LineState.cpp
  ${TELVANE_SOURCE_DIR}/common/StatusLogEntries.cpp
  ${TELVANE_SOURCE_DIR}/framework/Str.cpp
  ${TELVANE_SOURCE_DIR}/tests/client/ClientStatusLogTest.cpp)
target_include_directories(client_status_log_tests PRIVATE
  ${TELVANE_SOURCE_DIR}/client ${TELVANE_SOURCE_DIR}/common ${TELVANE_SOURCE_DIR}/framework)
