// kronbel: zantel's console benchmark (see kronbel/main.h).
#include <iostream>
#include <string>
#include <vector>

#include "kronbel/main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  return kronbel::main(args, std::cout, std::cerr);
}
