# The status log's bound and the Status dialog's rows, shared by host and client.
telvane_native_test(native_status_log_tests
  ${TELVANE_SOURCE_DIR}/tests/native/StatusLogEntriesTest.cpp
  ${TELVANE_SOURCE_DIR}/common/StatusLogEntries.cpp
  ${TELVANE_SOURCE_DIR}/framework/Str.cpp)
target_include_directories(native_status_log_tests PRIVATE ${TELVANE_SOURCE_DIR}/common ${TELVANE_SOURCE_DIR}/framework)
