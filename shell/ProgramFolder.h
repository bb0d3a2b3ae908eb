#pragma once

#include <QString>

// The folder the program works in. The folder of the executable when it can be written (a
// program folder made by tools/run, or copied by the user); where it cannot, as under /usr after
// `cmake --install`, a folder of the user's own in the XDG data home, made ready from the
// installed one: ConSQL.ini and the catalogue AcctSet.mdb when missing, the template databases
// and Ime.DCT as installed, the report templates the user has not got yet, and Data/ and
// Backup/.
namespace programfolder {

// True when new files can be made in dir and its ConSQL.ini (when there) can be written.
bool Writable(const QString& dir);
// <XDG data home>/jxc.
QString UserFolder();
// installDir when installWritable; else userDir, made ready from installDir. Empty, with the
// reason in *error, when userDir cannot be made ready.
QString Choose(const QString& installDir, bool installWritable, const QString& userDir,
               QString* error);

}  // namespace programfolder
