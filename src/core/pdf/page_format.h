#pragma once

#include <QString>

// A paper format in PDF points (1/72 inch). A height of 0 means "as tall as the content".
struct PageFormat
{
    QString name;
    double width = 0;
    double height = 0;
    double margin = 0;
};
