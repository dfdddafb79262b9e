#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zol::Downloads {

// A log-in typed into the log-in sheet. It travels beside the batch, never inside an
// address, a record, a row, "pause.data" or a command line.
struct Login {
  QString user;
  QString password;
};
// The log-ins waiting for their downloads; the run keeps them, so that none outlives it.
class HeldLogins {
 public:
  // Keeps a log-in for the next download of address made by a batch after shelf lastShelf.
  void Hold(const QString& address, const Login& login, int lastShelf);
  // The log-in waiting for this shelf's download, handed over once.
  std::optional<Login> Claim(int shelf, const QString& address);
  // Forgets every log-in still waiting.
  void Forget() { held_.clear(); }

 private:
  struct Held {
    QString address;
    Login login;
    int lastShelf;
  };
  QList<Held> held_;
};

// Where the run keeps its log-ins, handed in at the engines' start: asked to make them, it makes
// a run when there is none; else it answers null while there is no run.
void KeepLoginsIn(HeldLogins* (*where)(bool make));

// The same on the run's log-ins. With no run, or before the engines' start has said where they
// are kept, there is nothing to claim or forget, and a log-in held then is dropped: no download
// of that process could claim it.
void HoldLogin(const QString& address, const Login& login, int lastShelf);
std::optional<Login> ClaimLogin(int shelf, const QString& address);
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
