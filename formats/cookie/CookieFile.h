#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace zol::CookieFile {

// The browser's cookie file is an XML property list: a root element whose first child is the
// cookie list, each child of that list one cookie dictionary. Of each dictionary the children
// are taken by position, elements only, counted from 0: 3 the domain, 7 the name and the last
// one the value, each a string element.
//
// The jar keeps one entry per cookie domain, in file order:
//   jar[slot]            "<string>" name "</string>" CR "<string>" value "</string>", joined
//                        by ";" for the cookies of one domain (an empty value gives nothing
//                        after the CR); the slot is the position of the domain's first cookie
//   diction[key]         the slot; key is "<string>" + the domain in lower case + "</string>"
//
// Text is taken unescaped. A cookie that cannot go into a request as it is (a missing or
// empty domain, a child that is not a plain string, a control character anywhere, ";" in its
// name or value, "=" in its name, a name and value longer than 4096 bytes together) is left
// out; its slot stays empty.

// Parses the file's bytes into jar and diction, adding to what they hold, and calls step after
// each cookie dictionary and each piece of a long one. Returns the number of cookie
// dictionaries read; a file that is no XML, or is cut off, gives those read before the fault.
int Read(const QByteArray& bytes, QStringList& jar, QHash<QString, int>& diction,
         const std::function<void()>& step = {});

// Whether text can stand in a request's cookie as its name (name true) or its value.
bool Sendable(const QString& text, bool name);

// The key under which the jar keeps a domain's cookies.
QString DomainKey(const QString& domain);

}  // namespace zol::CookieFile
