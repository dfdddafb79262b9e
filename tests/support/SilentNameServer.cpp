#include "tests/support/SilentNameServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zol::test {

namespace {

QString systemError(const char* what) {
  return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Sets flags on a network interface of this namespace.
bool raise(const char* name, QString* why) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *why = systemError("socket");
    return false;
  }
  ifreq request{};
  std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP;
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  if (!up) *why = systemError(name);
  ::close(fd);
  return up;
}

// What a DNS query asks: the host name (its labels joined with dots), the record type, and
// where the question ends; an end of 0 where the question is cut short.
struct Question {
  QByteArray name;
  int type = 0;
  qsizetype end = 0;
};

Question questionOf(const QByteArray& query) {
  Question q;
  qsizetype at = 12;
  while (at < query.size()) {
    const int length = static_cast<unsigned char>(query[at]);
    if (length == 0 || length > 63 || at + 1 + length > query.size()) break;
    if (!q.name.isEmpty()) q.name += '.';
    q.name += query.mid(at + 1, length);
    at += 1 + length;
  }
  // The root label, then the type and the class.
  if (at + 5 <= query.size() && query[at] == 0) {
    q.type = (static_cast<unsigned char>(query[at + 1]) << 8) | static_cast<unsigned char>(query[at + 2]);
    q.end = at + 5;
  }
  return q;
}

// The answer to a query: its question again, then 127.0.0.1 for an address question when
// `found`, no record for any other; "no such name" when not found.
QByteArray answerTo(const QByteArray& query, const Question& q, bool found) {
  constexpr int kTypeA = 1;
  const bool record = found && q.type == kTypeA;
  QByteArray answer = query.left(2);
  // A response, recursion as asked and available; "no such name" is code 3.
  answer += char(0x80 | (query[2] & 0x01));
  answer += char(found ? 0x80 : 0x83);
  answer += QByteArray("\0\1\0", 3) + char(record ? 1 : 0) + QByteArray(4, '\0');
  answer += query.mid(12, q.end - 12);
  if (record) {
    // The name by a pointer to the question's, type A, class IN, a minute to live, four bytes.
    answer += QByteArray("\xC0\x0C\0\1\0\1\0\0\0\x3C\0\4\x7F\0\0\1", 16);
  }
  return answer;
}

}  // namespace

OwnNetworkRun runInOwnNetwork(const char* variable, const QString& filter, const QString& value) {
  OwnNetworkRun run;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(variable), value);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start("unshare", {"--mount", "--net", "--propagation", "private", "--", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=" + filter});
  if (!child.waitForStarted(30000)) {
    run.why = QStringLiteral("unshare cannot be run");
    return run;
  }
  // The tests inside bound their own waits; this only keeps a hung child from holding the run.
  if (!child.waitForFinished(100000)) child.kill();
  child.waitForFinished(30000);
  run.output = QString::fromUtf8(child.readAll());
  run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  if (!run.output.contains("[ RUN      ]")) {
    run.why = "no namespace of its own: " + run.output;
  } else if (run.output.contains("[  SKIPPED ]")) {
    run.why = run.output;
  } else {
    run.ran = true;
  }
  return run;
}

SilentNameServer::SilentNameServer(int timeoutSeconds, int attempts) {
  if (!files_.isValid()) {
    why_ = QStringLiteral("no temporary folder");
    return;
  }
  if (!raise("lo", &why_)) return;
  socket_ = std::make_unique<QUdpSocket>();
  if (!socket_->bind(QHostAddress(QStringLiteral("127.0.0.1")), 53)) {
    why_ = "port 53: " + socket_->errorString();
    return;
  }
  connect(socket_.get(), &QUdpSocket::readyRead, this, &SilentNameServer::read);
  const QByteArray resolver = "nameserver 127.0.0.1\noptions timeout:" + QByteArray::number(timeoutSeconds) +
                              " attempts:" + QByteArray::number(attempts) + "\n";
  // Host names not in the hosts file go to the name server, whatever the system's own order.
  ready_ = replaceFile("/etc/nsswitch.conf", "hosts: files dns\n") && replaceFile("/etc/resolv.conf", resolver);
}

SilentNameServer::~SilentNameServer() {
  if (socket_) letGo();
  for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) ::umount2(it->constData(), MNT_DETACH);
  if (tunnel_ >= 0) ::close(tunnel_);
}

bool SilentNameServer::replaceFile(const char* path, const QByteArray& contents) {
  const QString copy = files_.filePath(QFile::decodeName(path).section('/', -1));
  QFile file(copy);
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
    why_ = "cannot write " + copy;
    return false;
  }
  file.close();
  if (::mount(QFile::encodeName(copy).constData(), path, nullptr, MS_BIND, nullptr) != 0) {
    why_ = systemError(path);
    return false;
  }
  mounted_.push_back(path);
  return true;
}

void SilentNameServer::read() {
  while (socket_->hasPendingDatagrams()) {
    const QNetworkDatagram query = socket_->receiveDatagram();
    const Question q = questionOf(query.data());
    names_.insert(q.name);
    if (q.end == 0) continue;
    const bool found = std::any_of(answered_.cbegin(), answered_.cend(),
                                   [&](const QByteArray& prefix) { return q.name.startsWith(prefix); });
    if (found || letGo_) socket_->writeDatagram(query.makeReply(answerTo(query.data(), q, found)));
    else withheld_ << query;
  }
}

void SilentNameServer::letGo() {
  letGo_ = true;
  for (const QNetworkDatagram& query : std::exchange(withheld_, {}))
    socket_->writeDatagram(query.makeReply(answerTo(query.data(), questionOf(query.data()), false)));
}

bool SilentNameServer::addInterface() {
  tunnel_ = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
  if (tunnel_ < 0) {
    why_ = systemError("/dev/net/tun");
    return false;
  }
  ifreq request{};
  std::strncpy(request.ifr_name, "zt0", IFNAMSIZ - 1);
  request.ifr_flags = IFF_TUN | IFF_NO_PI;
  if (::ioctl(tunnel_, TUNSETIFF, &request) != 0) {
    why_ = systemError("TUNSETIFF");
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(0x0A4D0001);  // 10.77.0.1, inside this namespace alone
  std::memcpy(&request.ifr_addr, &address, sizeof address);
  const bool set = fd >= 0 && ::ioctl(fd, SIOCSIFADDR, &request) == 0;
  if (!set) why_ = systemError("SIOCSIFADDR");
  if (fd >= 0) ::close(fd);
  return set && raise("zt0", &why_);
}

}  // namespace zol::test
