// The secret store's isolated run (a private keyring or no bus), shared with the settings tests.
#include "platform/secret/isolated_run_support.cpp"
