#pragma once

#include <QString>

// A GST identification number: two digits of the state, the holder's PAN, an entity number,
// "Z" and a check character.
namespace Gstin {

// What is wrong with the number as the shop typed it (spaces around it and letter case do not
// matter), in words fit to show; empty when it is a valid GSTIN.
QString problem(const QString &gstin);
// The state's name for a code of 1 to 38 ("Madhya Pradesh" for 23); empty for any other.
QString stateName(int code);
// The state of the GSTIN's first two digits as returns and invoices write it: "23-Madhya
// Pradesh"; empty when they are no state's code. Read from those digits alone, so a mistake
// further on in the number does not take the state off the shop's invoices.
QString placeOfSupply(const QString &gstin);
// The state code of a valid GSTIN as two digits ("23"); empty when it is not valid.
QString stateCode(const QString &gstin);

} // namespace Gstin
