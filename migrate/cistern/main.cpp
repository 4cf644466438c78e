// Cistern: reads the older client's mail store on the migration's commands (one per line on
// standard input) and answers each with one line on standard output.
#include "CMailDbExport.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    QCoreApplication app(argc, argv);
    return CisternMain();
}
