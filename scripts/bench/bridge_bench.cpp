// A trivial command over the web bridge, kept alive, against the trivial server giving the same answer
// (trivial_server): the same client drives both, alternating round by round, and each round makes a
// run of calls in a row. Two rows: the time a call takes as the client sees it, and the servers' CPU
// per call (every thread of the process, from the kernel's run-time account). It also says on standard
// error how often each of zantel's threads was switched out a call, which is where a call's time goes.
//
// usage: bridge_bench --zantel PORT:PID --floor PORT:PID --token T [--command C] [--rounds N] [--calls K]
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "plain_http.h"
#include "rounds.h"

namespace {

struct Side {
  std::uint16_t port = 0;
  int pid = 0;
};

Side side(const std::string& text) {
  const auto colon = text.find(':');
  return {static_cast<std::uint16_t>(std::stoi(text.substr(0, colon))), std::stoi(text.substr(colon + 1))};
}

// The nanoseconds every thread of `pid` has run so far.
double cpu_ns(int pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) throw std::runtime_error("no process " + std::to_string(pid));
  double total = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
    double ran = 0;
    if (stat >> ran) total += ran;
  }
  closedir(dir);
  return total;
}

// Each thread's context switches so far (voluntary and not), by the thread's name.
std::map<std::string, double> switches(int pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) throw std::runtime_error("no process " + std::to_string(pid));
  std::map<std::string, double> by_name;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream status(tasks + "/" + entry->d_name + "/status");
    std::string line, name;
    double count = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:")) name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.find("ctxt_switches:") != std::string::npos)
        count += std::stod(line.substr(line.find(':') + 1));
    }
    by_name[name] += count;
  }
  closedir(dir);
  return by_name;
}

struct Measure {
  double call_ms = 0, cpu_ms = 0;  // per call
};

Measure round_of(plain_http::Client& client, const std::string& request, const Side& server, int calls) {
  const double cpu_before = cpu_ns(server.pid);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) client.call(request);
  const double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {wall / calls, (cpu_ns(server.pid) - cpu_before) / 1e6 / calls};
}

void print_switches(const char* label, plain_http::Client& client, const std::string& request,
                    const Side& server, int calls) {
  const auto before = switches(server.pid);
  for (int i = 0; i < calls; ++i) client.call(request);
  for (const auto& [name, count] : switches(server.pid)) {
    const auto was = before.find(name);
    const double per_call = (count - (was == before.end() ? 0 : was->second)) / calls;
    if (per_call >= 0.01)
      std::fprintf(stderr, "%s, thread %s: %.2f context switches a call\n", label, name.c_str(), per_call);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Side zantel, floor;
  std::string token, command = "get_mcp_status";
  int rounds = 7, calls = 500;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--zantel") zantel = side(value);
    if (flag == "--floor") floor = side(value);
    if (flag == "--token") token = value;
    if (flag == "--command") command = value;
    if (flag == "--rounds") rounds = std::stoi(value);
    if (flag == "--calls") calls = std::stoi(value);
  }
  if (zantel.pid == 0 || floor.pid == 0 || token.empty()) {
    std::fputs(
        "usage: bridge_bench --zantel PORT:PID --floor PORT:PID --token T [--command C] [--rounds N]\n",
        stderr);
    return 2;
  }
  plain_http::Client zantel_client(zantel.port), floor_client(floor.port);
  const std::string zantel_request = plain_http::command_request(command, zantel.port, token);
  const std::string floor_request = plain_http::command_request(command, floor.port, token);
  const std::string zantel_answer(zantel_client.call(zantel_request));
  if (zantel_answer != floor_client.call(floor_request)) {
    std::fprintf(stderr, "bridge_bench: the trivial server does not answer as zantel does (%s)\n",
                 zantel_answer.c_str());
    return 1;
  }

  // A warm-up round of each, then A B, B A, ...
  round_of(zantel_client, zantel_request, zantel, calls);
  round_of(floor_client, floor_request, floor, calls);
  std::vector<double> a_call, b_call, a_cpu, b_cpu;
  for (int r = 0; r < rounds; ++r) {
    Measure a, b;
    if (r % 2 == 0) {
      a = round_of(zantel_client, zantel_request, zantel, calls);
      b = round_of(floor_client, floor_request, floor, calls);
    } else {
      b = round_of(floor_client, floor_request, floor, calls);
      a = round_of(zantel_client, zantel_request, zantel, calls);
    }
    a_call.push_back(a.call_ms);
    b_call.push_back(b.call_ms);
    a_cpu.push_back(a.cpu_ms);
    b_cpu.push_back(b.cpu_ms);
  }
  // The switches of one more run of calls on each side, apart from the timed rounds.
  print_switches("zantel", zantel_client, zantel_request, zantel, calls);
  print_switches("the trivial server", floor_client, floor_request, floor, calls);

  const std::string size = command + ", kept alive";
  bench::row("a trivial bridge command vs a trivial C server", size, bench::compare(a_call, b_call), 2.0, 3);
  bench::row("a trivial bridge command, server CPU per call", size, bench::compare(a_cpu, b_cpu), 2.0, 3);
  return 0;
}
