/*
 * Builds a seccomp filter program one instruction at a time and installs it on the calling
 * process. The filter loads the architecture, then the call number, and runs down a list of
 * compare-and-refuse pairs to a final allow. The number must be loaded before the first pair,
 * since each pair tests what that load left in the accumulator.
 */
#include "tests/support/no_hard_links.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <vector>

namespace test_seams {

namespace {

sock_filter statement(unsigned short code, unsigned int k) {
  return BPF_STMT(code, k);
}

// The system call `nr` fails with `error`; any other goes on to the next rule.
void refuse(std::vector<sock_filter>& program, unsigned int nr, unsigned int error) {
  // On a match the jump moves 0 ahead, into the return; otherwise it skips 1, so the two
  // instructions must stay adjacent.
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1));
  program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)));
}

}  // namespace

int refuse_hard_links(bool no_rename_flags) {
  std::vector<sock_filter> program;
  // Only the calls of this machine's own architecture are known by number.
  program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
#if defined(__x86_64__)
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
#elif defined(__aarch64__)
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_AARCH64, 1, 0));
#else
  return ENOSYS;
#endif
  program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#ifdef __NR_link
  refuse(program, __NR_link, EPERM);
#endif
  refuse(program, __NR_linkat, EPERM);
  if (no_rename_flags) refuse(program, __NR_renameat2, EINVAL);
  program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  // Without privileges the kernel accepts a filter only after no_new_privs is set, so this comes
  // first.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
  if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) return errno;
  return 0;
}

}  // namespace test_seams
