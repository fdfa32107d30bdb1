#ifndef QUENDREL_SCRATCHFOLDER_H
#define QUENDREL_SCRATCHFOLDER_H

#include <string>

// Everything the tests' programs make (the tests, the soak, the frame benchmark, the fuzz
// targets and the tools they run) goes under their build folder's tmp/, compiled in as
// QUENDREL_TEST_TMPDIR, never in the machine's temporary folders: a run killed outright then
// leaves nothing outside the checkout. Each program keeps its files in a folder of its own
// there, which it holds under a shared flock for its life; the run that takes the build
// folder's turn (tools/lock.sh) locks tmp/ exclusively while it empties it, and removes only
// the folders that no live process holds. Nothing here needs the test framework.

// Makes this process its folder, PROGRAM-XXXXXX in the build folder's tmp/ (made where it is
// missing, never a folder above it: those are the build's), held as heldFolder holds it, and
// points TMPDIR, TEST_TMPDIR and QUENDREL_TEST_PROCESS_FOLDER at it, for this process and
// whatever it starts. False where it cannot; the line that says where and why went to stderr.
// The caller removes the folder as it ends.
bool settleInFolderOfOwn(const std::string& program);
// For a death test's child, which runs its test again from the start and must work in its
// parent's trees: the parent's folder (QUENDREL_TEST_PROCESS_FOLDER, inherited), held by the
// child too, and TMPDIR and TEST_TMPDIR at it. False where it cannot, as above.
bool settleInParentsFolder();

// Where this process makes a folder of its own: TMPDIR where it is set, else the build
// folder's tmp/ (made where it is missing).
std::string scratchParent();

// A new folder in parent for this process's own use, WHAT-XXXXXX, its name made by mkdtemp
// and so unique among those of every process that makes its folders there at once. "" where
// none could be made, or parent is not an absolute path, with the line that says where and
// why in *failure. The caller removes it.
std::string scratchFolder(const std::string& parent, const std::string& what,
                          std::string* failure);

// As scratchFolder, for a folder at the top of a tmp/ that a run may empty: it is made under
// a shared flock on parent, which the emptier takes exclusively, and then held under a shared
// flock of its own for the rest of the process's life, on a descriptor that whatever the
// process starts inherits, so that its children hold it too. The emptier removes only the
// folders it can lock exclusively.
std::string heldFolder(const std::string& parent, const std::string& what,
                       std::string* failure);

// Makes the folder where it is missing (the build folder's tmp/, for the programs that make
// it again), never a folder above it, open only to the classes of users that may write it, as
// the run that empties it makes it (tools/lock.sh): flock needs only an open folder, and a
// reader's lock would hold the emptier off. "" once it is a folder, else the line that says
// why it is not.
std::string makeTmpFolder(const std::string& folder);

// The line that says the folder at path could not be made, and why (errno's error).
std::string cannotMake(const std::string& path, int error);

// Says the line on stderr and ends the process at once with status 1, so that a helper that
// has no folder of its own writes nothing anywhere and the test it serves fails.
[[noreturn]] void endForLackOfFolder(const std::string& line);

// The folder of this test process's own in the build folder's tmp/, which holds its scratch
// trees and its bubble theme; "" before the process has one. A death test's child finds its
// parent's in the environment (QUENDREL_TEST_PROCESS_FOLDER), which a child inherits.
std::string testProcessFolder();

// Removes the tree, depth first, never following a link nor crossing into another file
// system, so that only what the tree itself holds goes; what cannot be removed stays, and
// an empty path removes nothing. Whether the tree is gone.
bool removeTree(const std::string& path);

#endif
