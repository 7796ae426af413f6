// The empty program zantel's start-up is measured against: it does nothing but say "ready", yet it is
// linked (and so loads) every shared library that zantel's web-bridge mode needs.
#include <cstdio>

int main() {
  std::puts("ready");
  return 0;
}
