#include "ResultAnnouncement.h"

#include "Translated.h"

QString ResultAnnouncement(const QString& shown) {
  qsizetype end = shown.size();
  while (end > 0 && shown[end - 1] == u' ') --end;
  // An empty item would otherwise be announced as nothing, or as blanks.
  return end == 0 ? Tr(u"結果 空"_qs) : Tr(u"結果"_qs) + u' ' + shown.left(end);
}
