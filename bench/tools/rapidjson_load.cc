// rapidjson-load-yardstick PATH: the yardstick of the harness's start-up. A
// whole process that reads a file and parses it into a RapidJSON DOM, then
// prints one line ("parsed BYTES") and exits, as the harness prints its
// "listening" line once the state is loaded.
#include <fcntl.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rapidjson-load-yardstick PATH\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror("rapidjson-load-yardstick");
    return 1;
  }
  // A plain read into an uninitialised buffer: the quickest whole-file read
  // that a program of this kind would write.
  const size_t size = static_cast<size_t>(st.st_size);
  char* text = static_cast<char*>(std::malloc(size + 1));
  size_t used = 0;
  while (used < size) {
    ssize_t n = read(fd, text + used, size - used);
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  rapidjson::Document document;
  document.Parse(text, used);
  if (document.HasParseError()) {
    std::fprintf(stderr, "rapidjson-load-yardstick: not JSON\n");
    return 1;
  }
  std::printf("parsed %zu\n", used);
  std::fflush(stdout);
  return 0;
}
