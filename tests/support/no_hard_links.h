// A disk without hard links, as a FAT or exFAT stick is, for the process that asks: from then
// on `link` and `linkat` fail with EPERM, as the kernel answers on such a disk. With
// `no_rename_flags`, a rename with flags fails with EINVAL too, as on a FUSE file system (fusefat,
// exfat-fuse) that takes none. A seccomp filter: it cannot be lifted, so a test installs it in a
// child process, or in the wrapper program `no_hard_links` that then runs a real program.
#pragma once

namespace test_seams {

// 0, or the errno of the failure to install the filter.
int refuse_hard_links(bool no_rename_flags);

}  // namespace test_seams
