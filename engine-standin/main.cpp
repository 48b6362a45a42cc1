// Plays the outside engine program for tests and demos. Filled in with the engine contract.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
