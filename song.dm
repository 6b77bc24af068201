Content-Type: application/vnd.oma.drm.message

protected bytes