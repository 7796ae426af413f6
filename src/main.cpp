// zantel: the desktop program (or, with ZANTEL_WEB_BRIDGE set, its headless web bridge).
#include "app/run.h"

int main() {
  zantel_lib::app::run();
}
