// Links the shell's small HTTP test client into this test program too.
#include "platform/shell/bridge/http_client_support.cpp"
