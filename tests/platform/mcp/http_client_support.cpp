// Links the shell's small HTTP test client into this test program too.
#include "platform/shell/http_client_support.cpp"
