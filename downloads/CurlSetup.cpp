#include "downloads/CurlSetup.h"

#include <QList>

#include <sys/xattr.h>

namespace zol::Downloads {

const char* const kIconAttribute = "user.zoltarnquill.icon";

QString PlainName(const QString& name) {
  QString plain;
  plain.reserve(name.size());
  for (const QChar c : name) {
    if (c == '/' || c == '\\') {
      plain += '_';
    } else if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c.category() != QChar::Other_Control) {
      plain += c;
    }
  }
  qsizetype start = 0;
  while (start < plain.size() && (plain[start] == '-' || plain[start] == '.')) ++start;
  plain.remove(0, start);
  return plain.isEmpty() ? QStringLiteral("download") : plain;
}

QByteArray ConfigLine(const char* option, const QString& value) {
  QByteArray quoted;
  for (const char c : value.toUtf8()) {
    switch (c) {
      case '\\': quoted += "\\\\"; break;
      case '"': quoted += "\\\""; break;
      case '\t': quoted += "\\t"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\v': quoted += "\\v"; break;
      default: quoted += c;
    }
  }
  return QByteArray(option) + " = \"" + quoted + "\"\n";
}

namespace {
struct Held {
  QString address;
  Login login;
  int lastShelf;
};
QList<Held>& held() {
  static QList<Held> logins;
  return logins;
}
}  // namespace

void HoldLogin(const QString& address, const Login& login, int lastShelf) {
  held().append({address, login, lastShelf});
}

std::optional<Login> ClaimLogin(int shelf, const QString& address) {
  QList<Held>& logins = held();
  for (qsizetype i = 0; i < logins.size(); ++i) {
    if (shelf > logins[i].lastShelf && logins[i].address == address) {
      Login login = logins[i].login;
      logins.removeAt(i);
      return login;
    }
  }
  return std::nullopt;
}

void ForgetLogins() { held().clear(); }

void SetProgressIcon(const QString& file, const QString& iconName) {
  const QByteArray path = file.toLocal8Bit();
  const QByteArray value = iconName.toUtf8();
  ::setxattr(path.constData(), kIconAttribute, value.constData(), static_cast<size_t>(value.size()), 0);
}

void RemoveProgressIcon(const QString& file) {
  ::removexattr(file.toLocal8Bit().constData(), kIconAttribute);
}

QString ProgressIcon(const QString& file) {
  char value[256];
  const ssize_t n = ::getxattr(file.toLocal8Bit().constData(), kIconAttribute, value, sizeof value);
  return n < 0 ? QString() : QString::fromUtf8(value, static_cast<qsizetype>(n));
}

quint64 AnnouncedLength(const QByteArray& headers) {
  // Every answer's block starts with its status line and ends with an empty line.
  QByteArray block;
  for (const QByteArray& piece : headers.split('\n')) {
    const QByteArray line = piece.trimmed();
    if (line.startsWith("HTTP/")) block.clear();
    if (!line.isEmpty()) block += line + '\n';
  }
  const QList<QByteArray> lines = block.split('\n');
  const int code = lines.value(0).split(' ').value(1).toInt();
  if (code < 200 || code > 299) return 0;
  for (const QByteArray& line : lines) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
      bool ok = false;
      const quint64 length = line.mid(colon + 1).trimmed().toULongLong(&ok);
      return ok ? length : 0;
    }
  }
  return 0;
}

}  // namespace zol::Downloads
