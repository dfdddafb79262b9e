#pragma once

#include <QString>

#include <optional>

namespace zol::Downloads {

// A log-in typed into the log-in sheet. It travels beside the batch, never inside an
// address, a record, a row, "pause.data" or a command line.
struct Login {
  QString user;
  QString password;
};
// Keeps a log-in for the next download of address made by a batch after shelf lastShelf.
void HoldLogin(const QString& address, const Login& login, int lastShelf);
// The log-in waiting for this shelf's download, handed over once.
std::optional<Login> ClaimLogin(int shelf, const QString& address);
// Forgets every log-in still waiting.
void ForgetLogins();
// Takes a user name and password written into an address out of it, exactly where curl would
// read them ("user:password@" before the host); the address keeps everything else as written.
std::optional<Login> SplitLogin(QString& address);
// Whether a log-in written into the address holds an "@", ":" or "/" that is not escaped:
// two "@" in the host part, a second ":" before its "@", or, where a "/", "?" or "#" of the
// password ends the host part early, a port that is no number in an address holding an "@".
// curl and browsers refuse such an address, and any reading of it keeps part of the password.
bool MalformedLogin(const QString& address);
// The same, with the log-in kept for the download of this shelf.
void TakeLogin(QString& address, int shelf);

}  // namespace zol::Downloads
