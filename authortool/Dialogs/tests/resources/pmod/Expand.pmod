sheet expand {
    is_expanded : true;
}
