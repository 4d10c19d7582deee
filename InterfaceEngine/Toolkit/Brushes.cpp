/*
 * Defines the shared brushes behind the public constants. The pointers are fixed addresses, valid
 * before any constructor runs, but the colours exist only once these brushes are constructed.
 */
#include "InterfaceEngine/Toolkit/Brushes.h"

#include <QtGui/QBrush>
#include <QtGui/QColor>

namespace
{
QBrush brush1(QColor(73, 73, 73));
QBrush brush2(QColor(41, 41, 41));
QBrush brush3(QColor(29, 29, 29));
QBrush brush4(QColor(102, 0, 0));
QBrush brush5(QColor(255, 255, 255));
QBrush brush6(QColor(17, 45, 61));
}

QBrush* const Brushes::Brush1 = &brush1;
QBrush* const Brushes::Brush2 = &brush2;
QBrush* const Brushes::Brush3 = &brush3;
QBrush* const Brushes::Brush4 = &brush4;
QBrush* const Brushes::Brush5 = &brush5;
QBrush* const Brushes::Brush6 = &brush6;
