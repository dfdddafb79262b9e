/*
 * Puts error numbers into the words the user reads, from two separate sets: a retrieval code
 * becomes the one-line title of a failed item, a data error number the body of an alert. Both
 * forms of MaxError end in tell, which shows the alert and, when asked to quit, ends the program
 * after it.
 */
#include "app/Errors.h"

#include "app/Additions.h"
#include "app/App.h"

#include <QHash>

namespace zol::Manager {

QString HTTPCodes(int code) {
  static const QHash<int, QString> texts{
      {1, "File could not be created"}, {22, "Server Not Responding"},
      {103, ""},                        {305, "Use Proxy"},
      {400, "Bad Request"},             {401, "Authorization Required"},
      {402, "Payment Required"},        {403, "Forbidden"},
      {404, ""},                        {408, "Request Timeout"},
      {415, "Unsupported Media Type"},  {423, "Resource is Locked"},
      {500, "Internal Server Error"},   {502, "Bad Gateway"},
      {503, "Service Unavailable"},     {509, "Bandwidth Limit Exceeded"},
      {1100, "SSL Required (Not Supported yet)"},
      {1101, "Retrieval Failed"},       {1102, "HTML Size Limit Exceeded"},
      {1105, "Too Many Redirects"},     {1130, "No DNS Records Found"},
      {1201, "Cannot Retrieve File"},
  };
  const auto it = texts.constFind(code);
  if (it == texts.constEnd()) return "Unknown Error";
  // 22 is told like the program's own codes: without its number.
  const int shown = code == 22 ? 1001 : code;
  // Numbers up to 1000 are shown and higher ones left out: 403 gives "Error 403 - Forbidden", 1105
  // gives "Error - Too Many Redirects".
  const QString number = shown > 1000 ? QString() : QString::number(shown) + " ";
  return "Error " + number + "- " + *it;
}

QString DataErrorText(int number) {
  switch (number) {
    case 1001: return "Sorry, There is an integrity problem with the bookmark data.";
    case 1021: return "Category couldn't be created.";
    case 1142:
      return QString("Thread running with unrecognized parameters.") + "\r" +
             "The operation you initiated was probably canceled." + "\r" + "Please quit as soon as possible. ";
    case 2023: return "Can't write file.";
    default: return {};
  }
}

namespace {
void tell(const QString& heading, QString body, bool quit) {
  if (quit) body += QString("\r") + "This program will now quit.";
  Additions::Alert(heading + "\r\r" + body);
  // The data the program cannot run without: an end in error.
  if (quit) App::Suicide(1);
}
}  // namespace

void MaxError(const QVariant& err, bool quit) {
  if (err.typeId() == QMetaType::QString) {
    tell(err.toString(), QString(), quit);
  } else {
    // Whatever is not a text is read as a number; a value that does not convert becomes 0, which
    // has no body text, so the alert is headed "Error MX0".
    MaxError(err.toInt(), quit, QString());
  }
}

void MaxError(int number, bool quit, const QString& why) {
  QString body = DataErrorText(number);
  if (!why.isEmpty()) {
    // The full stop gives way so that the cause joins the sentence, and is set again after the
    // bracket.
    if (body.endsWith('.')) body.chop(1);
    body += " (" + why + ").";
  }
  tell("Error MX" + QString::number(number), body, quit);
}

}  // namespace zol::Manager
