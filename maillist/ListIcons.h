#pragma once
// The status icons of the mail list by resource path. Where the program's resources do not carry
// the picture, a small drawn icon of the same meaning stands in, so the list never loses its states.
#include <QPixmap>
#include <QString>

QPixmap ListIcon(const QString& resourcePath);
