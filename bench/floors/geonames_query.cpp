// The floor of `vesk-maps`: the place library's own query, one call per name given,
// printing how many towns each matched.
#include <geonames.h>
#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        guint count = 0;
        gint* found = geonames_query_cities_sync(argv[i], GEONAMES_QUERY_DEFAULT, &count, nullptr, nullptr);
        if (found && count > 0) {
            GeonamesCity* city = geonames_get_city(found[0]);
            printf("%s: %u, first %s (%f, %f)\n", argv[i], count, geonames_city_get_name(city),
                   geonames_city_get_latitude(city), geonames_city_get_longitude(city));
            geonames_city_free(city);
        }
        g_free(found);
    }
    return 0;
}
