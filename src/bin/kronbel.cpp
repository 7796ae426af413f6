// kronbel: zantel's console benchmark. It links the same library as zantel; its scenarios are not
// built yet, so it says so and fails rather than printing a report with nothing measured.
#include <cstdio>

int main() {
  std::fputs("kronbel: the benchmark scenarios are not built yet\n", stderr);
  return 2;
}
