/* Runs a command while recording a PulseAudio source (a null sink's monitor)
 * and times what the command plays by that source's own sample clock, not by
 * the wall clock: the moment the command is started, the moment it is sent a
 * signal and the moment it has ended are each placed on the recording by
 * the number of samples read so far plus the stream's latency, and the first
 * and last loud samples are found in the recording itself.
 *
 *   sink_clock [-s SOURCE] [-r RATE] [-f MS] [-k MS | -q MS] [-g SIGNAL] [-p SERVER-PID] --
 *              COMMAND...
 *
 * -k sends the command SIGNAL (SIGTERM unless -g says otherwise) MS after
 * its start, -q MS after its first loud sample; -p names the sound server's
 * process (given more than once, its processes), whose use of the CPU is
 * counted too. -f asks the server for the
 * recording in pieces of MS (2 unless given): short pieces place the start
 * and the end of the command closely, but make the server wake as often.
 *
 * Prints one line of name=value pairs:
 *   first_ms   first loud sample after the start (-1: nothing loud)
 *   exit_ms    end of the command after its last loud sample
 *   signal_ms  last loud sample after the signal (with -k)
 *   span_s     first to last loud sample
 *   vcsw, ivcsw, cpu_ms   the command's voluntary and involuntary context
 *              switches and its CPU time (all its threads)
 *   wall_s     start to end of the command, by the sample clock
 *   server_cpu_ms, server_vcsw   what the server process (-p) spent meanwhile
 * A sample is loud above 1% of full scale, as sox's silence effect takes it.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static const int kLoud = 328;

struct server_use {
  long long cpu_ns;
  long long vcsw;
};

/* Sums the CPU time and voluntary switches of every thread of |pid|. */
static struct server_use ServerUse(int pid) {
  struct server_use use = {0, 0};
  char path[128];
  snprintf(path, sizeof path, "/proc/%d/task", pid);
  DIR* tasks = opendir(path);
  if (tasks == NULL) return use;
  struct dirent* entry;
  while ((entry = readdir(tasks)) != NULL) {
    if (entry->d_name[0] == '.') continue;
    char file[512];
    snprintf(file, sizeof file, "%s/%s/schedstat", path, entry->d_name);
    FILE* f = fopen(file, "r");
    if (f != NULL) {
      long long ns = 0;
      if (fscanf(f, "%lld", &ns) == 1) use.cpu_ns += ns;
      fclose(f);
    }
    snprintf(file, sizeof file, "%s/%s/status", path, entry->d_name);
    f = fopen(file, "r");
    if (f != NULL) {
      char line[256];
      while (fgets(line, sizeof line, f) != NULL) {
        long long n;
        if (sscanf(line, "voluntary_ctxt_switches: %lld", &n) == 1) use.vcsw += n;
      }
      fclose(f);
    }
  }
  closedir(tasks);
  return use;
}

static struct server_use ServersUse(const int* pids, int count) {
  struct server_use total = {0, 0};
  for (int i = 0; i < count; ++i) {
    const struct server_use use = ServerUse(pids[i]);
    total.cpu_ns += use.cpu_ns;
    total.vcsw += use.vcsw;
  }
  return total;
}

int main(int argc, char** argv) {
  const char* source = "null.monitor";
  int rate = 22050;
  int kill_ms = -1;
  int quit_ms = -1;
  int kill_signal = SIGTERM;
  /* The server's processes: PipeWire's pulse server and PipeWire itself, for
   * one. */
  int server_pids[8];
  int servers = 0;
  int fragment_ms = 2;
  int opt;
  while ((opt = getopt(argc, argv, "s:r:f:k:q:g:p:")) != -1) {
    switch (opt) {
      case 's':
        source = optarg;
        break;
      case 'r':
        rate = atoi(optarg);
        break;
      case 'f':
        fragment_ms = atoi(optarg);
        break;
      case 'k':
        kill_ms = atoi(optarg);
        break;
      case 'q':
        quit_ms = atoi(optarg);
        break;
      case 'g':
        kill_signal = atoi(optarg);
        break;
      case 'p':
        if (servers < 8) server_pids[servers++] = atoi(optarg);
        break;
      default:
        return 2;
    }
  }
  if (optind >= argc) {
    fprintf(
        stderr,
        "usage: sink_clock [-s SOURCE] [-r RATE] [-f MS] [-k MS | -q MS] [-g SIGNAL] [-p PID] -- "
        "COMMAND...\n");
    return 2;
  }

  const pa_sample_spec format = {PA_SAMPLE_S16LE, (uint32_t)rate, 1};
  pa_buffer_attr attr;
  memset(&attr, 0xff, sizeof attr);
  attr.fragsize = (uint32_t)(rate * fragment_ms / 1000) * 2;
  int error = 0;
  pa_simple* rec = pa_simple_new(NULL, "sink_clock", PA_STREAM_RECORD, source, "clock", &format, NULL,
                                 &attr, &error);
  if (rec == NULL) {
    fprintf(stderr, "sink_clock: %s\n", pa_strerror(error));
    return 1;
  }
  enum { kChunk = 44 };
  int16_t chunk[kChunk];
  long long read_total = 0;
  /* Let the stream settle for 200 ms. */
  while (read_total < rate / 5) {
    if (pa_simple_read(rec, chunk, sizeof chunk, &error) < 0) return 1;
    read_total += kChunk;
  }

  /* The sample of the clock that is being recorded right now. */
#define NOW_SAMPLE() \
  (read_total +      \
   (long long)(pa_simple_get_latency(rec, &error) * (unsigned long long)rate / 1000000ULL))

  struct server_use server_before = {0, 0};
  if (servers > 0) server_before = ServersUse(server_pids, servers);
  const long long start = NOW_SAMPLE();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    execvp(argv[optind], argv + optind);
    _exit(127);
  }
  long long first = -1, last = -1, signalled = -1, ended = -1;
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  struct server_use server_after = {0, 0};
  int status = 0;
  for (;;) {
    if (pa_simple_read(rec, chunk, sizeof chunk, &error) < 0) return 1;
    for (int i = 0; i < kChunk; ++i) {
      if (chunk[i] > kLoud || chunk[i] < -kLoud) {
        if (first < 0) first = read_total + i;
        last = read_total + i;
      }
    }
    read_total += kChunk;
    if (ended < 0) {
      if (kill_ms >= 0 && signalled < 0) {
        const long long now = NOW_SAMPLE();
        if ((now - start) * 1000 >= (long long)kill_ms * rate) {
          kill(child, kill_signal);
          signalled = now;
        }
      }
      if (quit_ms >= 0 && signalled < 0 && first >= 0 &&
          (read_total - first) * 1000 >= (long long)quit_ms * rate) {
        kill(child, kill_signal);
        signalled = NOW_SAMPLE();
      }
      if (wait4(child, &status, WNOHANG, &usage) == child) {
        ended = NOW_SAMPLE();
        if (servers > 0) server_after = ServersUse(server_pids, servers);
      }
    } else if ((read_total - ended) * 1000 >= 400LL * rate) {
      break; /* 400 ms after the end, whatever still sounds is not its own */
    }
  }
  pa_simple_free(rec);

  const double ms = 1000.0 / rate;
  printf("first_ms=%.1f exit_ms=%.1f", first < 0 ? -1.0 : (first - start) * ms,
         last < 0 ? -1.0 : (ended - last) * ms);
  if (signalled >= 0) printf(" signal_ms=%.1f", (last - signalled) * ms);
  printf(" span_s=%.3f vcsw=%ld ivcsw=%ld cpu_ms=%.1f wall_s=%.3f",
         last < 0 ? 0.0 : (last - first) * ms / 1000, usage.ru_nvcsw, usage.ru_nivcsw,
         usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 +
             usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0,
         (ended - start) * ms / 1000);
  if (servers > 0) {
    printf(" server_cpu_ms=%.1f server_vcsw=%lld",
           (server_after.cpu_ns - server_before.cpu_ns) / 1e6,
           server_after.vcsw - server_before.vcsw);
  }
  printf(" code=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
