// Links the loopback HTTP test server into this test program too.
#include "platform/http/loopback_http_server_support.cpp"
