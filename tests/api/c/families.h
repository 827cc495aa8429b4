/* The families of exports the C program checks, one line each: FAMILY (name)
   runs check_name () of name.c. */
FAMILY (discovery)
FAMILY (sensors)
FAMILY (regions)
FAMILY (diagnostics)
