/*
 * Provides the out-of-line throw behind the [[noreturn]] declaration.
 */
#include "silentabandon.h"

void ThrowSilentAbandon()
{
    throw CSilentAbandon();
}
