// The few operating-system services the simulator's state directory needs,
// for Linux and for Windows.
#ifndef SIM_SIM_OS_H_
#define SIM_SIM_OS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace sim::os {

// The variable's value, or empty when it is not set.
std::string GetEnv(const char *Name);

// The separator of path components.
char Separator();

// Creates the directory and its missing parents; throws Error.
void MakeDirs(const std::string &Path);

// A lock on a file (created when missing), shared or exclusive, held for the
// object's lifetime; waits for it. Throws Error.
class FileLock {
 public:
  FileLock(const std::string &Path, bool Exclusive);
  ~FileLock();
  FileLock(const FileLock &) = delete;
  FileLock &operator=(const FileLock &) = delete;

 private:
  intptr_t Handle_ = -1;
};

// False when the file does not exist; throws Error when it cannot be read.
bool ReadWholeFile(const std::string &Path, std::vector<uint8_t> &Bytes);

// Writes a temporary file beside the target and renames it over the target,
// so readers see the old or the new content only. Throws Error.
void WriteFileAtomically(const std::string &Path, const std::vector<uint8_t> &Bytes);

// Appends text to a file in one write (created when missing); false on failure.
bool AppendToFile(const std::string &Path, const std::string &Text);

uint32_t ProcessId();

}  // namespace sim::os

#endif  // SIM_SIM_OS_H_
