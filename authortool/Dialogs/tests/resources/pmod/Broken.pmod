sheet broken {
    is_expanded : true
}
