/*
 * Looks texts up as UTF-8 and converts the result for the caller; a message without a translation
 * falls back to its own CP932 bytes.
 */
#include "Translated.h"

#include "Cp932.h"
#include "Translate.h"

QString Tr(const QString& text) { return QString::fromStdString(i18n::Text(text.toStdString())); }

QString TrMessage(std::string_view cp932) {
  if (auto translated = i18n::MessageTranslation(cp932)) return QString::fromStdString(*translated);
  return FromCp932(cp932);
}

std::string TrMessageCp932(std::string_view cp932) {
  if (auto translated = i18n::MessageTranslation(cp932)) return ToCp932(QString::fromStdString(*translated));
  return std::string(cp932);
}
