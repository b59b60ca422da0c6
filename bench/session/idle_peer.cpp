// bridge-idle-peer: the platform simulator holding one bridge connection open
// and quiet, for the idle-memory measure (idle_rss.sh). Writes its port to a
// file, a second file once the bridge is connected, and runs until SIGINT or
// SIGTERM.
//
//   bridge-idle-peer PORT_FILE CONNECTED_FILE COMPANY KEY

#include "testing/platform_sim/platform_sim.hpp"

#include <csignal>
#include <fstream>
#include <iostream>

#include <pthread.h>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: bridge-idle-peer FICHIER_PORT FICHIER_CONNECTE COMPANY CLE\n";
    return 2;
  }
  // Blocked before the simulator's thread starts, so that only sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    bridge::sim::SimOptions options;
    options.company_id = argv[3];
    options.api_key = argv[4];
    bridge::sim::PlatformSim sim(options);
    std::ofstream(argv[1]) << sim.port();
    if (!bridge::sim::PlatformSim::wait_until([&] { return sim.open_connections() > 0; },
                                              std::chrono::seconds(30))) {
      std::cerr << "bridge-idle-peer: aucun bridge connecté après 30 s\n";
      return 1;
    }
    std::ofstream(argv[2]) << "1";
    int signal = 0;
    sigwait(&stop_signals, &signal);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "bridge-idle-peer: " << e.what() << "\n";
    return 1;
  }
}
