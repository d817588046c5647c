/*
 * Library builds define PELLIX_LIBRARY so PELLIX_EXPORT exports symbols; client code sees imports.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PELLIX_LIBRARY)
#define PELLIX_EXPORT Q_DECL_EXPORT
#else
#define PELLIX_EXPORT Q_DECL_IMPORT
#endif
