// Seeds for the event-script reader's fuzz target: a script that uses
// every command.
#include "sample.h"

// Writes two seed files for the fuzzer to start from. The second is written only if the first
// succeeds, because && stops at a failure, and the result is true only when both are on disk.
SAMPLE_WRITER(host_events, ::sample::kRankLast) {
  sample::fs::path seeds = sample::seed_dir(root, "host_events");
  // A command added to the reader needs a line here too.
  return sample::write_file(seeds / "all.txt",
                            "# every command\n"
                            "0 key 4 down\n"
                            "10 key Escape up\n"
                            "20 move 320 240\n"
                            "30 motion -5 7\n"
                            "40 button 1 down\n"
                            "50 button 2 up\n"
                            "60 focus out\n"
                            "70 focus in\n"
                            "80 dump screen.dump\n"
                            "90 shot window.ppm\n"
                            "100 quit\n") &&
         sample::write_file(seeds / "bad.txt", "10 key 4 sideways\n");
}
